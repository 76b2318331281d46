@ECHO OFF
REM SILBORA with its resident dictionary: RESIDENT takes the settings given
REM here (or, when it is loaded already, changes its settings to them).
RESIDENT %1 %2 %3 %4 %5 %6 %7 %8 %9
IF ERRORLEVEL 1 GOTO END
SILBORA
:END
