// A library without a plug-in entry point, for the loader's failure test.
extern "C" int engineTestNoEntryMarker() { return 1; }
