# Compiler settings shared by every target that Halvory itself builds.

if(HALVORY_FUZZ)
  # libFuzzer targets: every library is instrumented for coverage and checked by ASan and UBSan.
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "HALVORY_FUZZ needs clang (libFuzzer)")
  endif()
  set(HALVORY_ASAN_UBSAN ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(HALVORY_ASAN_UBSAN AND HALVORY_TSAN)
  message(FATAL_ERROR "HALVORY_ASAN_UBSAN and HALVORY_TSAN cannot be combined")
endif()

add_compile_options(-Wall -Wextra -Wpedantic)
if(HALVORY_WERROR)
  add_compile_options(-Werror)
endif()

if(HALVORY_ASAN_UBSAN)
  set(halvory_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all
                              -fno-omit-frame-pointer)
elseif(HALVORY_TSAN)
  set(halvory_sanitizer_flags -fsanitize=thread -fno-omit-frame-pointer)
endif()
if(halvory_sanitizer_flags)
  add_compile_options(${halvory_sanitizer_flags})
  add_link_options(${halvory_sanitizer_flags})
endif()

# JACK names a client's notification socket after the client and the user alone, not after the
# server, so two test processes that open same-named clients at once (JUCE's device and device
# scan always use the same names) can take each other's replies even on servers of their own: the
# open then fails, hangs, or sees another server's ports. Tests that open JACK clients therefore
# hold this lock, and run one at a time while the rest of the suite runs beside them.
set(HALVORY_JACK_LOCK jack_clients)

# Adds a GoogleTest executable made of the given sources and registers its tests with CTest.
# OWN_MAIN: the sources bring their own main (for example to create a Qt application first).
# ENVIRONMENT: variables set for every test of the executable.
# SERIAL: its tests run while no other test runs (they change state that all tests share).
# JACK: its tests open JACK clients, so they run while no other such test runs (see
# HALVORY_JACK_LOCK).
function(halvory_add_test name)
  cmake_parse_arguments(ARG "OWN_MAIN;SERIAL;JACK" "" "SOURCES;LIBRARIES;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gmock GTest::gtest)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set(properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  if(ARG_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  if(ARG_JACK)
    list(APPEND properties RESOURCE_LOCK ${HALVORY_JACK_LOCK})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# A test that `target` loads Qt Core and no Qt module of a graphical interface.
function(halvory_add_qt_core_alone_test name target)
  add_test(NAME ${name}
    COMMAND sh -c [[libraries=$(ldd "$0") && echo "$libraries" | grep -q libQt6Core &&
                    ! echo "$libraries" | grep -E 'libQt6(Gui|Widgets|Qml|Quick)']]
            $<TARGET_FILE:${target}>)
endfunction()
