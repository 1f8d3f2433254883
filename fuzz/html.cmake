# The HTML readers (plain C++): a fuzz target, and the tag printer that the
# differential run (html-differential) compares with html5lib.
add_executable(fuzz_html fuzz_html.cpp fuzzcheck.h)
target_link_options(fuzz_html PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_html PRIVATE korvel_html)

add_executable(fuzz_html_tokens htmltokens.cpp)
target_link_libraries(fuzz_html_tokens PRIVATE korvel_html)
