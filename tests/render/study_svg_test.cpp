// The plot's axis as WriteStudySvg hands it out is the one it drew with.

#include "render/study_svg.h"
#include "render/svg_writer.h"

#include <gtest/gtest.h>

namespace {

TEST(StudySvg, TheAxisHandedOutPlacesTheTicksAndTheFrame)
{
    StudyRequest request;
    request.carriers = {560, 680, 810, 1010};
    request.protectedKHz = {760, 890, 930, 1130, 1260};
    request.guard = 10;
    request.threeSignal = true;
    std::string svg;
    TextOut out(AppendTo(svg));
    KHzAxis axis;
    WriteStudySvg(request, out, {}, &axis);
    out.Flush();

    EXPECT_EQ(svg.find("width=\"" + SvgNumber(axis.width) + "\""), svg.find("width="));
    EXPECT_LT(axis.fromKHz, 560);
    EXPECT_GT(axis.toKHz, 1270);
    // The tick labelled 800 kHz stands at X(800), and the frequency axis
    // runs from the plot's left to its right at its base.
    EXPECT_NE(svg.find("x=\"" + SvgNumber(axis.X(800)) + "\" y=\"" + SvgNumber(axis.base + 20) + "\""),
              std::string::npos);
    EXPECT_NE(svg.find("x1=\"" + SvgNumber(axis.left) + "\" y1=\"" + SvgNumber(axis.base) + "\" x2=\"" +
                       SvgNumber(axis.right) + "\""),
              std::string::npos);
    EXPECT_NEAR(axis.KHz(axis.X(930)), 930, 1e-9);
}

} // namespace
