// The brakka executable.
int main() { return 0; }
