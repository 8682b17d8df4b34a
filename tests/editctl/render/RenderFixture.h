// What the renderer's tests draw into: a white image with a device context on it, the
// font set at 24 points, and the layout and render holders that use it.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include "editctl/render/FontSet.h"
#include "editctl/render/LongDivision.h"
#include "editctl/render/NodeLayout.h"
#include "editctl/render/Renderer.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"
#include "tests/editctl/model/ModelFixture.h"

namespace render_test {

class RenderFixture : public ::testing::Test {
 protected:
  RenderFixture(int width, int height) : width_(width), height_(height) {}

  void SetUp() override {
    image_ = QImage(width_, height_, QImage::Format_RGB32);
    image_.fill(Qt::white);
    dc_ = CreateDCForImage(&image_);
    fonts_.SetFaceName("MS UI Gothic");
    fonts_.CreateFonts(dc_, 24);
    layout_.fonts = &fonts_;
    holder_.fonts = &fonts_;
  }
  void TearDown() override { DeleteDC(dc_); }

  void LayoutAt(CCharNodes& seq, int x, int y) { LayoutCharNodes(layout_, dc_, &seq, &x, &y, 0, true, false, nullptr); }
  // The whole image, as the area drawing is asked to cover.
  RECT Whole() const { return RECT{0, 0, width_, height_}; }

  QImage image_;
  HDC dc_ = nullptr;
  CFontSet fonts_;
  LayoutHolder layout_;
  RenderHolder holder_;

 private:
  int width_;
  int height_;
};

// A long division host that records and asks for nothing.
class NullDivisionHost : public ILongDivisionHost {
 public:
  void RecordLineContents(CCharNode*) override {}
  void Reformat() override {}
  void PutCaretOn(CCharNode*) override {}
  void NotifyParent(int) override {}
};

// The written division of 126 by 4 as the user starts it (divisor, then the dividend's
// row), for CompleteLongDivision to finish.
inline model_test::Spec DivisionOf126By4() {
  return [](CCharNodes& seq) {
    using model_test::c;
    using model_test::ent;
    CCharNode* node = seq.AppendNode(CCharNode::FromEntity("HissanDiv", NK_MATH, &seq));
    node->flags |= NF_BASELINE;
    model_test::AddChild(*node, LK_ARRAY, {c('4'), ent("NewLine"), c('1'), c('2'), c('6'), ent("NewLine")});
    return node;
  };
}

}  // namespace render_test
