# The browser build (emscripten): the libraries scripts/web built from
# Debian's sources, under the target names the desktop build finds them by,
# and the page's link options. PARKING_WEB_LIBS maps each library to its
# folder in the cache: "sdl2=/path;bullet=/path;...".
foreach(entry ${PARKING_WEB_LIBS})
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 lib)
  list(GET pair 1 dir)
  set(web_${lib} "${dir}")
endforeach()
foreach(lib headers zlib sdl2 bullet sqlite imgui assimp)
  if(NOT EXISTS "${web_${lib}}/lib")
    message(FATAL_ERROR "web build: no ${lib} library at '${web_${lib}}' (run scripts/web)")
  endif()
endforeach()

# Every object shares the libraries' ABI: threads (the store and the ad network
# run their own) and C++ exceptions.
add_compile_options(-pthread -fexceptions)
# emscripten's inline JavaScript (EM_ASM) names its arguments $0, $1; its
# libc++ keeps coroutines under experimental, which the compiler warns of.
add_compile_options(-Wno-dollar-in-identifier-extension -Wno-gnu-zero-variadic-macro-arguments
                    -Wno-deprecated-experimental-coroutine)
include_directories(SYSTEM "${CMAKE_SOURCE_DIR}/web/include")  # C++20 pieces emscripten's libc++ lacks
add_link_options(-pthread -fexceptions)

function(web_library target)
  cmake_parse_arguments(A "" "" "LIBS;INCLUDES" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${A_LIBS}"
                                             INTERFACE_INCLUDE_DIRECTORIES "${A_INCLUDES}")
endfunction()

set(Threads_FOUND TRUE)
web_library(Threads::Threads)
web_library(nlohmann_json::nlohmann_json INCLUDES "${web_headers}/include")
web_library(SQLite::SQLite3 LIBS "${web_sqlite}/lib/libsqlite3.a" INCLUDES "${web_sqlite}/include")
web_library(PkgConfig::BULLET
            LIBS "${web_bullet}/lib/libBulletDynamics.a;${web_bullet}/lib/libBulletCollision.a;${web_bullet}/lib/libLinearMath.a"
            INCLUDES "${web_bullet}/include/bullet")
web_library(PkgConfig::SDL2 LIBS "${web_sdl2}/lib/libSDL2.a" INCLUDES "${web_sdl2}/include/SDL2")
# WebGL 2 is OpenGL ES 3.0: emscripten's own GL library, no loader.
web_library(parking_gl LIBS "-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2")
web_library(imgui LIBS "${web_imgui}/lib/libimgui.a" INCLUDES "${web_imgui}/include/imgui")
web_library(stb LIBS "${web_headers}/lib/libstb.a" INCLUDES "${web_headers}/include")
web_library(assimp
            LIBS "${web_assimp}/lib/libassimp.a;${web_zlib}/lib/libminizip.a;${web_zlib}/lib/libz.a"
            INCLUDES "${web_assimp}/include;${web_headers}/include")

# The page loads parking.js, parking.wasm and the data package parking.data
# (the shipped data at /data, the system font the desktop draws text with at
# /fonts and the translations at /locale, po/CMakeLists.txt); web/ holds the page itself.
set(PARKING_WEB_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" CACHE FILEPATH "Font the page draws text with")
function(parking_web_executable target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web,worker -sEXIT_RUNTIME=0 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=268435456
    -sPTHREAD_POOL_SIZE=4 -sTOTAL_STACK=8388608 -sMODULARIZE=0 -lidbfs.js
    # SDL's audio and input reach these from its inline JavaScript.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json"
    "-sEXPORTED_FUNCTIONS=_main,_parking_web_run_script,_parking_web_script_output,_parking_web_notice,_parking_web_turn_words,_parking_web_pause,_parking_web_back,_malloc,_free"
    "-sEXPORTED_RUNTIME_METHODS=ccall,cwrap,FS,IDBFS,UTF8ToString,addRunDependency,removeRunDependency"
    "--preload-file=${CMAKE_SOURCE_DIR}/data@/data" "--preload-file=${PARKING_WEB_FONT}@/fonts/DejaVuSans.ttf"
    "--preload-file=${PROJECT_BINARY_DIR}/locale@/locale"
    "--exclude-file=*.py" "--exclude-file=*/__pycache__")
  # The data package is made at link time: a changed data file links again.
  file(GLOB_RECURSE data_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/data/*.json" "${CMAKE_SOURCE_DIR}/data/*.png"
       "${CMAKE_SOURCE_DIR}/data/*.glb" "${CMAKE_SOURCE_DIR}/data/*.gltf" "${CMAKE_SOURCE_DIR}/data/*.wav"
       "${CMAKE_SOURCE_DIR}/data/*.bin")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${data_files})
endfunction()
