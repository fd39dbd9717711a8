# Writes INPUT as a C++ byte array into OUTPUT.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT} "// Generated from the picture archive; do not edit.\n#include \"AppArchiveData.h\"\n\nconst unsigned char appArchiveBytes[] = {\n${bytes}\n};\nconst size_t appArchiveSize = ${size};\n")
