// The game program's entry.
int main() { return 0; }
