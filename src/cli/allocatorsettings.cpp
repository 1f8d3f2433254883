// Settings jemalloc reads when it starts, before main(). A run over a large
// site makes millions of small allocations from several threads at once; on
// transparent huge pages the kernel maps the heap 2 MB at a time instead of
// 4 KB, and such a run (20,000 pages, a million links) took 1.2 s instead of
// 1.65 s. Peak memory grows by about a tenth.
extern "C" {
const char *malloc_conf = "thp:always,metadata_thp:auto";
}
