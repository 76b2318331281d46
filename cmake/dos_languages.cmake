# The languages of the DOS package and the web page, read from their one
# source, the table in host/include/host/dos_languages.h: each entry as
# "CODE|FILE|DOSNAME|PAGE|KEYBOARD" (de-DE|de_DE|DE|850|gr), in the
# table's order, into the variable named.
function(silbora_dos_languages variable)
  set(table ${PROJECT_SOURCE_DIR}/host/include/host/dos_languages.h)
  set(field "\"([^\"]+)\"")
  file(STRINGS ${table} lines REGEX "^    {${field}, ${field}, ${field}, ([0-9]+), ${field}},$")
  set(languages)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^    {${field}, ${field}, ${field}, ([0-9]+), ${field}},$" "\\1|\\2|\\3|\\4|\\5" entry
           "${line}")
    list(APPEND languages ${entry})
  endforeach()
  if(NOT languages)
    message(FATAL_ERROR "no languages read from ${table}")
  endif()
  set(${variable} ${languages} PARENT_SCOPE)
endfunction()
