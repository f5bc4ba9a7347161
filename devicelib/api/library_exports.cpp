// The library's C interface; the exports arrive with the open-file registry.
