// The program a user starts.
int main() { return 0; }
