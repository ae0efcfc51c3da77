// Links one foundation library whole with only the libraries below it (see CMakeLists.txt): a
// call from it into a layer above is an undefined symbol here.
int main() { return 0; }
