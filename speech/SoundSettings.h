// A document's own sound settings: the highlight splits, the read mode and the words put
// around operator categories that a document may carry in its head, applied to the
// library's settings and written back.
#pragma once
