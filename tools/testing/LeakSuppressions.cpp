// What the leak checker passes over in every test program and fuzz target of
// the sanitizer build (linked into each by torvalen_add_test and
// torvalen_add_fuzzer); every other leak is still reported.
//
// The sound decoding library (libsndfile) leaks the Vorbis codec setup that it
// allocates through libvorbis's vorbis_info_init when it gives up on a
// damaged Ogg file: a program that does nothing but open such a file with
// libsndfile leaks the same. The library is built without frame pointers, so
// the leak's stack ends in libvorbis: the allocating function is what names
// it, and the game calls it through libsndfile alone.
//
// The D-Bus library that SDL's video uses (a full-screen window) keeps a
// buffer until the process ends, as it does in the game program.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:vorbis_info_init\n";
}
