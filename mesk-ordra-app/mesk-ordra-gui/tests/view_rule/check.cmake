# Compiles each probe (syntax only) with the include paths and definitions of
# the views' library and checks what the views may reach: App, the engine and
# a header that holds the engine are refused for the missing header itself;
# a view header compiles.
#
# cmake -DCXX=... -DSTD=... -DINCLUDES=a|b|... -DDEFINES=A|B|... -DPROBES=dir -P check.cmake
string(REPLACE "|" ";" includes "${INCLUDES}")
string(REPLACE "|" ";" defines "${DEFINES}")
set(flags ${STD} -fsyntax-only)
foreach(dir IN LISTS includes)
  list(APPEND flags "-I${dir}")
endforeach()
foreach(def IN LISTS defines)
  if(def)
    list(APPEND flags "-D${def}")
  endif()
endforeach()

function(compile probe result output)
  execute_process(COMMAND ${CXX} ${flags} ${PROBES}/${probe} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE out)
  set(${result} ${rc} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

# gcc: "x.hpp: No such file or directory"; clang: "'x.hpp' file not found".
function(expect_refused probe header_regex)
  compile(${probe} rc out)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${probe} compiles with the views' include paths: it should not")
  endif()
  if(NOT out MATCHES "(${header_regex}: No such file or directory|'${header_regex}' file not found)")
    message(FATAL_ERROR "${probe} failed, but not for a missing ${header_regex}:\n${out}")
  endif()
endfunction()

expect_refused(includes_app.cpp "app/app\\.hpp")
expect_refused(includes_engine.cpp "mesk/engine_api/engine\\.hpp")
expect_refused(includes_engine_through_header.cpp "mesk/engine_api/[a-z_]+\\.hpp")
compile(includes_view.cpp rc out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "includes_view.cpp does not compile with the views' include paths:\n${out}")
endif()
