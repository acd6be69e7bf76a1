# JUCE compiled once, as one static library for the whole project, with the settings the
# application needs. Debian strips the sources of JUCE's image and audio-format dependencies,
# so those come from pkg-config.
find_package(JUCE CONFIG REQUIRED)
# JUCE's code generator serves the test plugins in other folders too.
set_target_properties(juce::juceaide PROPERTIES IMPORTED_GLOBAL TRUE)
find_package(PkgConfig REQUIRED)
pkg_check_modules(JUCE_SYSTEM_LIBRARIES REQUIRED IMPORTED_TARGET
  libpng libjpeg flac vorbis vorbisfile vorbisenc ogg zlib freetype2 alsa)

add_library(halvory_juce STATIC)
target_link_libraries(halvory_juce PRIVATE
  juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_graphics
  juce::juce_gui_basics juce::juce_gui_extra juce::juce_audio_basics juce::juce_audio_devices
  juce::juce_audio_formats juce::juce_audio_processors juce::juce_dsp)
target_compile_definitions(halvory_juce PUBLIC
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_PLUGINHOST_VST3=1
  JUCE_PLUGINHOST_LV2=1
  JUCE_JACK=1
  JUCE_ALSA=1
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_STANDALONE_APPLICATION=1)
# Consumers see JUCE's headers and settings without compiling its modules again.
target_include_directories(halvory_juce SYSTEM INTERFACE
  $<TARGET_PROPERTY:halvory_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(halvory_juce INTERFACE
  $<TARGET_PROPERTY:halvory_juce,COMPILE_DEFINITIONS>)
target_link_libraries(halvory_juce PUBLIC PkgConfig::JUCE_SYSTEM_LIBRARIES ${CMAKE_DL_LIBS}
                                          Threads::Threads)
# JUCE is not our code: its warnings are not ours to fix.
target_compile_options(halvory_juce PRIVATE -w)
