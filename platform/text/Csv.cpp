#include "platform/text/Csv.h"

namespace text {

namespace {

// One pass over the bytes; `pos` never passes data.size().
class CsvReader {
 public:
  explicit CsvReader(std::string_view data) : data_(data) {}

  std::vector<CsvRecord> Records() {
    std::vector<CsvRecord> records;
    while (pos_ < data_.size()) {
      if (AtLineEnd()) {  // a line with nothing on it
        SkipLineEnd();
        continue;
      }
      records.push_back(Record());
    }
    return records;
  }

 private:
  bool AtLineEnd() const { return data_[pos_] == '\n' || data_[pos_] == '\r'; }
  void SkipLineEnd() {
    if (data_[pos_] == '\r' && pos_ + 1 < data_.size() && data_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
  }

  // Reads fields up to and including the record's line end (or the end of the data).
  CsvRecord Record() {
    CsvRecord record;
    for (;;) {
      record.push_back(Field());
      if (pos_ >= data_.size()) break;
      if (data_[pos_] == ',') {
        ++pos_;  // at the very end ("a,") the next field is the empty last one
        continue;
      }
      SkipLineEnd();
      break;
    }
    return record;
  }

  // A field up to (not including) its comma or line end.
  std::string Field() {
    std::string text;
    if (pos_ < data_.size() && data_[pos_] == '"') {
      ++pos_;
      while (pos_ < data_.size()) {
        const char ch = data_[pos_++];
        if (ch != '"') {
          text += ch;
        } else if (pos_ < data_.size() && data_[pos_] == '"') {
          text += '"';
          ++pos_;
        } else {
          break;  // the closing quote
        }
      }
    }
    while (pos_ < data_.size() && data_[pos_] != ',' && !AtLineEnd()) text += data_[pos_++];
    return text;
  }

  std::string_view data_;
  std::size_t pos_ = 0;
};

}  // namespace

std::vector<CsvRecord> ParseCsv(std::string_view data) { return CsvReader(data).Records(); }

}  // namespace text
