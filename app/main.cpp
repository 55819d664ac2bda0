#include <cstdio>

int main() {
  std::puts("onestroke");
  return 0;
}
