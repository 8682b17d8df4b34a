// Stand-ins for the optional outside libraries, built as modules named like them:
// STUB_CLUSTRA gives a complete cluster library (one cluster per UTF-16 unit), and
// STUB_PARTIAL_OML25 an OCR-import library that lacks OML25_SetSheetInfo and everything
// after it in the library's list.
#include <cstdint>
#include <cstdlib>

#include "editctl/base/OptionalLibraries.h"

extern "C" {

#ifdef STUB_CLUSTRA
__attribute__((visibility("default"))) ClustraRecord* GetClustra(const char16_t* text) {
  std::int32_t count = 0;
  while (text[count] != u'\0') ++count;
  auto* record = static_cast<ClustraRecord*>(
      std::calloc(1, sizeof(ClustraRecord) + sizeof(ClustraCluster) * static_cast<std::size_t>(count)));
  record->count = count;
  for (std::int32_t i = 0; i < count; ++i) record->clusters[i] = {1, text + i};
  return record;
}
__attribute__((visibility("default"))) int FreeClustra(ClustraRecord** record) {
  std::free(*record);
  *record = nullptr;
  return 1;
}
#endif

#ifdef STUB_PARTIAL_OML25
#define STUB_ENTRY(name) \
  __attribute__((visibility("default"))) int name() { return 1; }
STUB_ENTRY(OML25FileToOML)
STUB_ENTRY(OML25ImportImage)
STUB_ENTRY(OML25ImportImageUI)
STUB_ENTRY(OML25ImportPdfUI)
STUB_ENTRY(OML25ImportScan)
STUB_ENTRY(OML25ImportScanUI)
STUB_ENTRY(OML25ImportUI)
STUB_ENTRY(OML25_CreateImageViewWindow)
STUB_ENTRY(OML25_CreateImageViewWindowEx)
STUB_ENTRY(OML25_GetOrvaneDoc)
STUB_ENTRY(OML25_OrvaneOcrEnable)
STUB_ENTRY(OML25_Initialize)
STUB_ENTRY(OML25_SetOcrParams)
STUB_ENTRY(OML25_UnOcrOml)  // present, but after the missing entry
#endif

}  // extern "C"
