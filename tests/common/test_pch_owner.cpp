// Builds the test programs' precompiled header with their flags.
int main() { return 0; }
