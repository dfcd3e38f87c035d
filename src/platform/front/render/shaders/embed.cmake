# The shaders are the .glsl files beside this one; the build makes them into
# one header of string constants (lit_vertex.glsl -> kLitVertex), so a shader
# is edited as GLSL and still ships inside the program.
# Included from src/CMakeLists.txt once platform_front exists; run with -P by
# the build step it adds.
if(CMAKE_SCRIPT_MODE_FILE)
  set(text "#pragma once\n// Made by the build from src/platform/front/render/shaders/*.glsl: edit those.\n\nnamespace front {\n")
  file(GLOB files ${DIR}/*.glsl)
  foreach(f ${files})
    get_filename_component(stem ${f} NAME_WE)
    string(REPLACE "_" ";" words ${stem})
    set(name "k")
    foreach(w ${words})
      string(SUBSTRING ${w} 0 1 first)
      string(SUBSTRING ${w} 1 -1 rest)
      string(TOUPPER ${first} first)
      string(APPEND name ${first}${rest})
    endforeach()
    file(READ ${f} body)
    string(APPEND text "\ninline constexpr const char* ${name} = R\"glsl(\n${body})glsl\";\n")
  endforeach()
  string(APPEND text "\n}  // namespace front\n")
  file(WRITE ${OUT} "${text}")
  return()
endif()

file(GLOB front_glsl CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.glsl)
set(front_shader_dir ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(front_shader_header ${front_shader_dir}/platform/front/render/shader_sources.h)
add_custom_command(OUTPUT ${front_shader_header}
                   COMMAND ${CMAKE_COMMAND} -DOUT=${front_shader_header} -DDIR=${CMAKE_CURRENT_LIST_DIR} -P
                           ${CMAKE_CURRENT_LIST_FILE}
                   DEPENDS ${front_glsl} ${CMAKE_CURRENT_LIST_FILE} COMMENT "Embedding the shaders" VERBATIM)
target_sources(platform_front PRIVATE ${front_shader_header})
# The lint reads sources without building them: it makes this header alone first.
add_custom_target(front_shaders DEPENDS ${front_shader_header})
target_include_directories(platform_front PUBLIC ${front_shader_dir})
