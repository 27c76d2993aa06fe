# trelvik_add_test(NAME <name> SOURCES <files...> [LIBS <targets...>]
#                  [DISPLAY] [DEPTH <bits>] [SIZE <WxH>] [SOUND] [TONE <hz>]
#                  [PIPE_SOURCE] [WAYLAND <WxH[,WxH...]> [NO_GLOBAL_SHORTCUTS]]
#                  [SWAY <WxH>] [GNOME <WxH>] [KDE <WxH>] [BUS])
# trelvik_add_test(NAME <name> COMMAND <program> [args...] [DISPLAY] ...)
# Builds a GoogleTest program from SOURCES, or takes a COMMAND (a script), and
# registers it with CTest. DISPLAY, DEPTH or SIZE run it under its own Xvfb,
# SOUND under its own PulseAudio server, both started and stopped by
# scripts/harness.sh. TONE gives the server's default source another tone
# than 440 Hz, or silence with 0 (and implies SOUND). PIPE_SOURCE makes the
# default source a pipe that the test feeds (HARNESS_PIPE_SOURCE; implies
# SOUND). WAYLAND runs it on a headless Wayland desktop with those monitors
# instead of Xvfb; the test is skipped where that desktop cannot be started
# (exit status 77); NO_GLOBAL_SHORTCUTS leaves the GlobalShortcuts portal out
# of it. SWAY runs it on a headless sway with XWayland and one output of that
# size, skipped likewise where sway cannot start. GNOME runs it on a real GNOME
# desktop with one monitor of that size, skipped where gnome-shell 48 or later
# is missing. KDE runs it on a real KDE Plasma desktop (kwin_wayland 6) with
# one output of that size, skipped where kwin 6 is missing. BUS runs it with a private D-Bus session bus of its own.
find_package(GTest REQUIRED)

function(trelvik_add_test)
  cmake_parse_arguments(T "DISPLAY;SOUND;PIPE_SOURCE;NO_GLOBAL_SHORTCUTS;BUS" "NAME;DEPTH;SIZE;TONE;WAYLAND;SWAY;GNOME;KDE" "SOURCES;LIBS;COMMAND" ${ARGN})
  if(T_COMMAND)
    set(command ${T_COMMAND})
  else()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest GTest::gtest_main ${T_LIBS})
    target_compile_definitions(${T_NAME} PRIVATE
      TRELVIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      TRELVIK_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
    set(command $<TARGET_FILE:${T_NAME}>)
  endif()
  set(harness)
  if(T_DISPLAY OR T_DEPTH OR T_SIZE)
    list(APPEND harness --display)
    if(T_DEPTH)
      list(APPEND harness --depth ${T_DEPTH})
    endif()
    if(T_SIZE)
      list(APPEND harness --size ${T_SIZE})
    endif()
  endif()
  if(T_WAYLAND)
    list(APPEND harness --wayland ${T_WAYLAND})
    if(T_NO_GLOBAL_SHORTCUTS)
      list(APPEND harness --no-global-shortcuts)
    endif()
  endif()
  if(T_SWAY)
    list(APPEND harness --sway ${T_SWAY})
  endif()
  if(T_GNOME)
    list(APPEND harness --gnome ${T_GNOME})
  endif()
  if(T_KDE)
    list(APPEND harness --kde ${T_KDE})
  endif()
  if(T_BUS)
    list(APPEND harness --bus)
  endif()
  if(T_SOUND)
    list(APPEND harness --sound)
  endif()
  if(T_PIPE_SOURCE)
    list(APPEND harness --pipe-source)
  endif()
  if(DEFINED T_TONE)
    list(APPEND harness --tone ${T_TONE})
  endif()
  if(harness)
    add_test(NAME ${T_NAME}
             COMMAND ${PROJECT_SOURCE_DIR}/scripts/harness.sh ${harness} -- ${command})
  else()
    add_test(NAME ${T_NAME} COMMAND ${command})
  endif()
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT
    "TRELVIK_SOURCE_DIR=${PROJECT_SOURCE_DIR};TRELVIK_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
  if(T_WAYLAND OR T_SWAY OR T_GNOME OR T_KDE)
    # A whole desktop with a compositor rendering in software: alone, so
    # that it neither starves nor is starved by the tests beside it.
    set_tests_properties(${T_NAME} PROPERTIES SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)
  endif()
endfunction()
