/* The floor of a start-up: a trivial C program that writes a file of the given size and ends. */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  static char bytes[1 << 20];
  if (argc != 3) return 2;
  const long size = atol(argv[2]);
  if (size < 0 || size > (long)sizeof bytes) return 2;
  FILE* file = fopen(argv[1], "wb");
  if (file == NULL) return 1;
  const int written = fwrite(bytes, 1, (size_t)size, file) == (size_t)size;
  return fclose(file) == 0 && written ? 0 : 1;
}
