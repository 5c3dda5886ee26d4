# One interface target carries the project-wide compiler settings; every target links it.
add_library(vantor_project_settings INTERFACE)
target_compile_features(vantor_project_settings INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(vantor_project_settings INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wold-style-cast -Wshadow)
target_compile_definitions(vantor_project_settings INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
  QT_NO_CAST_FROM_BYTEARRAY QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)

set(VANTOR_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined")
if(VANTOR_SANITIZE)
  target_compile_options(vantor_project_settings INTERFACE
    -fsanitize=${VANTOR_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(vantor_project_settings INTERFACE -fsanitize=${VANTOR_SANITIZE})
endif()

# Fuzzing (clang only): every library is instrumented for libFuzzer's coverage.
option(VANTOR_FUZZ "Build the libFuzzer targets (clang)" OFF)
if(VANTOR_FUZZ)
  target_compile_options(vantor_project_settings INTERFACE -fsanitize=fuzzer-no-link)
endif()

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()
