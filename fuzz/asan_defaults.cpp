// The sanitizer's defaults in the fuzz targets (ASAN_OPTIONS still overrides them). Freed
// blocks wait in a quarantine of 32 MiB instead of 256: far more than one input frees, so a
// block used after its release within an input is still caught, while the memory an input
// gets is mostly what the inputs before it gave back, warm in the cache, instead of fresh
// pages the kernel must supply (a fifth of the store fuzzer's time).
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
    return "quarantine_size_mb=32";
}
