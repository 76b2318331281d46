# SILBORA_SANITIZE: every host target under AddressSanitizer and
# UndefinedBehaviorSanitizer, stopping at the first finding. Each program
# links SILBORA_SANITIZER_SOURCES too: the leaks inside third-party
# libraries, not counted (see the file).
set(SILBORA_SANITIZER_SOURCES)
if(SILBORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
  set(SILBORA_SANITIZER_SOURCES ${PROJECT_SOURCE_DIR}/host/sanitizer/lsan_suppressions.cpp)
endif()
