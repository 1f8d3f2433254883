# The crawl's readers of outside input: robots.txt and sitemaps; and the
# cache file of earlier runs.
foreach(target robotstxt sitemap cachefile)
  add_executable(fuzz_${target} fuzz_${target}.cpp fuzzcheck.h)
  target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${target} PRIVATE korvel_crawl korvel_results)
endforeach()
