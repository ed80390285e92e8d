# The page's sound (included by web/CMakeLists.txt): the worklet and its
# page-side module, and the OPL-2 chips in WebAssembly, built with Debian's
# Emscripten from Nuked OPL3 in AdPlug's Debian source package, which
# scripts/install-deps.sh fetches into the user's cache (never into the
# tree). Everything lands in ${sound_outputs}, which web/CMakeLists.txt
# copies into build/web/sound/ (as ${sound_names}).
include(${CMAKE_SOURCE_DIR}/cmake/emscripten.cmake)
execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/fetch-opl-source.sh --where
                OUTPUT_VARIABLE opl_source_default OUTPUT_STRIP_TRAILING_WHITESPACE)
set(KRAMBOLO_OPL_SOURCE "${opl_source_default}" CACHE PATH
    "AdPlug's unpacked Debian source package, for the page's OPL-2 emulator")
if(NOT EXISTS ${KRAMBOLO_OPL_SOURCE}/src/nukedopl.c)
  message(FATAL_ERROR "No OPL emulator source in ${KRAMBOLO_OPL_SOURCE}: "
                      "scripts/install-deps.sh web fetches it")
endif()

set(sound_src ${CMAKE_CURRENT_SOURCE_DIR}/sound)
set(sound_build ${CMAKE_CURRENT_BINARY_DIR}/sound)
file(MAKE_DIRECTORY ${sound_build})
set(em_flags -O2)
set(emxx_flags ${em_flags} -std=c++20 -fno-exceptions -fno-rtti -I${CMAKE_SOURCE_DIR}/src)
# The chips' objects, each with its header dependencies; the MIDI parser
# and the clock that places the events are the desktop's own.
krambolo_cross_objects(opl_c_objects LABEL WebAssembly OBJ_DIR ${sound_build}
  COMMAND ${KRAMBOLO_EMCC} ${em_flags} SOURCES ${KRAMBOLO_OPL_SOURCE}/src/nukedopl.c)
krambolo_cross_objects(opl_cxx_objects LABEL WebAssembly OBJ_DIR ${sound_build}
  COMMAND ${KRAMBOLO_EMXX} ${emxx_flags} -I${KRAMBOLO_OPL_SOURCE}/src
  SOURCES ${sound_src}/opl_chips.cpp ${CMAKE_SOURCE_DIR}/src/virtual_pc/midi_parser.cpp
          ${CMAKE_SOURCE_DIR}/src/virtual_pc/sound_clock.cpp)
set(opl_objects ${opl_c_objects} ${opl_cxx_objects})
# A bare module (no JavaScript glue, no imports but WASI's proc_exit) that
# the worklet instantiates itself.
add_custom_command(OUTPUT ${sound_build}/opl.wasm
  COMMAND ${KRAMBOLO_EMXX} ${em_flags} --no-entry -sSTANDALONE_WASM ${opl_objects}
          -o ${sound_build}/opl.wasm
  DEPENDS ${opl_objects}
  COMMENT "Building the page's OPL-2 chips in WebAssembly"
  VERBATIM)

# General MIDI: FluidSynth in WebAssembly and its worklet side from npm
# (js-synthesizer, installed with the page's packages), and Debian's
# TimGM6mb soundfont; the page fetches them only once General MIDI plays.
set(synth_dir ${npm_dir}/node_modules/js-synthesizer)
set(synth_files ${synth_dir}/externals/libfluidsynth-2.4.6.js
    ${synth_dir}/dist/js-synthesizer.worklet.min.js)
set(soundfont /usr/share/sounds/sf2/TimGM6mb.sf2)
if(NOT EXISTS ${soundfont})
  message(FATAL_ERROR "No ${soundfont}: scripts/install-deps.sh play installs timgm6mb-soundfont")
endif()
# The soundfont's own name: the system's default GM link may point at
# another font.
set(soundfont_name TimGM6mb.sf2)

set(sound_scripts page_sound.js sound_processor.js midi_synth.js)
list(TRANSFORM sound_scripts PREPEND ${sound_src}/ OUTPUT_VARIABLE sound_script_files)
# The licences that go with them, copied from js-synthesizer under names of
# their own (packaging/web/README.md names them): the LGPL-2.1 of Nuked OPL3
# and FluidSynth (FluidSynth's copy of it) and js-synthesizer's BSD notice.
set(licence_names LICENSE.LGPL-2.1.txt LICENSE.js-synthesizer.txt)

set(sound_depends ${sound_script_files} ${sound_build}/opl.wasm ${soundfont})
# The npm files come with the page's npm stamp.
set(sound_outputs ${sound_depends} ${synth_files})
set(sound_names ${sound_scripts} opl.wasm libfluidsynth-2.4.6.js js-synthesizer.worklet.min.js
    ${soundfont_name} ${licence_names})
# What the offline worker keeps only once the page has asked for it: General
# MIDI's files once it has played, the licences never.
set(sound_on_demand sound/libfluidsynth-2.4.6.js sound/js-synthesizer.worklet.min.js
    sound/${soundfont_name})
foreach(f ${licence_names})
  list(APPEND sound_on_demand sound/${f})
endforeach()
