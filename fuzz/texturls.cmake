# The plain-text URL finder (plain C++).
add_executable(fuzz_texturls fuzz_texturls.cpp fuzzcheck.h)
target_link_options(fuzz_texturls PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_texturls PRIVATE korvel_document)
