// Links one library whole with only the libraries it declares (see CMakeLists.txt): a call from
// it into a layer above is an undefined symbol here.
int main() { return 0; }
