// Settings jemalloc reads when it starts, before main(). A run over a large
// site makes millions of small allocations from several threads at once;
// with the heap on transparent huge pages the kernel takes a few thousand
// page faults for it instead of some hundred thousand, which was a fifth of
// such a run's time. Peak memory grows by about a tenth.
extern "C" {
const char *malloc_conf = "thp:always,metadata_thp:auto";
}
