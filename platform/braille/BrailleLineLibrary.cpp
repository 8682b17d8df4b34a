#include "platform/braille/BrailleLine.h"

int OMLLinetoBraille(const xml::Node* lineNode, char* buffer, int size, int reserved1, int reserved2, int reserved3) {
  (void)lineNode;
  (void)reserved1;
  (void)reserved2;
  (void)reserved3;
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  return 0;
}
