# cmake -DINPUT=font.GRB -DOUTPUT=file.cpp -P embed_font.cmake: the font's bytes as the
# definition of convert::defaultFontFile.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
if(NOT size EQUAL 2066)
  message(FATAL_ERROR "${INPUT} has ${size} bytes, not the 2066 of an HP48 font file")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(name ${INPUT} NAME)
file(WRITE ${OUTPUT}.new
  "// Made by the build from ${name}.\n"
  "#include \"convert/default_font.h\"\n\n"
  "namespace convert {\n\n"
  "const std::array<uint8_t, hp48::fontFileSize> defaultFontFile = {\n    ${bytes}\n};\n\n"
  "}  // namespace convert\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
