# Turns a file into a C++ source holding its bytes, without any outside tool:
#   cmake -DINPUT=file -DOUTPUT=out.cpp -DSYMBOL=name -DNAMESPACE=ns -P embed_file.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
# Every byte as a \xHH escape in one string literal: compilers take long string
# literals far faster than long initializer lists.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n"
  "#include <cstddef>\n"
  "namespace ${NAMESPACE} {\n"
  "extern const char ${SYMBOL}[];\n"
  "extern const std::size_t ${SYMBOL}_size;\n"
  "const char ${SYMBOL}[] = \"${escaped}\";\n"
  "const std::size_t ${SYMBOL}_size = ${byte_count};\n"
  "}\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
