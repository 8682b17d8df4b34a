// Reading markup for the reading benchmarks, made by the edit control's own writer: the
// document's paragraphs are read into lines and each line is written back in reading
// mode 1, as the edit control does before it hands a line to the speech library (read
// units with their line and node indexes, categories, uniform runs, fraction and script
// kinds on the units). Using the writer itself keeps the benchmark reading exactly what
// users' documents are read as, however the writer's rules change.
#pragma once

#include <string>
#include <vector>

namespace bench_reading {

// The `p` elements of paragraphs (document markup, `p` after `p`), each as the text of a
// reading-markup `p`; empty when the markup does not load.
std::vector<std::string> ReadingParagraphs(const std::string& paragraphs);

}  // namespace bench_reading
