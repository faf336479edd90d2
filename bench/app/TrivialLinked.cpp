// Does nothing, but loads every shared library the vellimor executable loads: the floor the
// dynamic loader sets for any program built like it.
int main() { return 0; }
