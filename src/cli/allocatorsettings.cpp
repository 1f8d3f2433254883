// Settings jemalloc reads when it starts, before main(). A run over a large
// site makes millions of small allocations from several threads at once.
//
// Transparent huge pages: the kernel maps the heap 2 MB at a time instead of
// 4 KB, so there are far fewer page faults and misses of the processor's
// address cache. Reading the 20,000 pages of bench/site.sh offline on 13
// cores took 1.3 processor seconds instead of 1.5 (0.40 s on the clock
// instead of 0.45); a crawl is no faster or slower with them.
//
// Two arenas: by default jemalloc makes four for each core, and a thread
// allocates from one of its own, so that few threads wait for another's
// lock. On huge pages each arena in use holds a few huge pages of its own
// partly filled, and memory one thread let go of is not used by a thread of
// another arena: the 20,000-page crawl peaked at 122 MB on 13 cores with
// those arenas and 87 MB with two, at the same speed; reading that site
// offline peaked at 204 MB instead of 167 MB, in the same time. With one
// arena (82 MB, 165 MB) the 13 threads reading documents offline took a
// twentieth more processor time, waiting for its locks. Each thread's cache
// of small blocks spares it most trips to its arena.
extern "C" {
const char *malloc_conf = "thp:always,metadata_thp:auto,narenas:2";
}
