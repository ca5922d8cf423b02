// The least a program can be: started, and ended at once. Linked fully static, it is the cost
// of one process start in the floor that the door's benchmark measures a delivery against.
int main() {
  return 0;
}
