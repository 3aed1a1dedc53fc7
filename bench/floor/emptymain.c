/* The least a process costs: the C runtime's start and exit. */
int main(void) { return 0; }
