@ECHO OFF
REM SILBORA with its resident dictionary: RESIDENT takes the settings given
REM here (or, when it is loaded already, changes its settings to them).
REM RESIDENT ends with 1 when it failed, 2 when it warned (its lines above).
RESIDENT %1 %2 %3 %4 %5 %6 %7 %8 %9
IF ERRORLEVEL 2 GOTO WARNED
IF ERRORLEVEL 1 GOTO END
SILBORA
GOTO END
:WARNED
ECHO SILBORA.BAT: RESIDENT warned (above); a key starts SILBORA all the same.
PAUSE
SILBORA
:END
