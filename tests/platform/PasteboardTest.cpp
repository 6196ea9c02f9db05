/*
 * Holds the in-memory pasteboard and the clipboard-backed one to the same contract, then checks
 * what only the second can show: the formats it puts on the system clipboard and how it reacts
 * when others change it. Writes add items until the contents are cleared. The clipboard outlives
 * each pasteboard object, so the tests clear it before they write.
 */
#include "platform/ClipboardPasteboard.h"
#include "platform/InMemoryPasteboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>

namespace tarvel {
namespace {

// Gives each pixel its own colour, so that shifted or swapped pixels show up in a comparison. The
// largest values, 40 * 5 = 200 and 60 * 3 = 180, stay within a byte.
QImage sampleImage(double devicePixelRatio)
{
    QImage image(6, 4, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(40 * x, 60 * y, 200));
    }
    // A ratio of 2 makes the 6 x 4 pixels measure 3 x 2 points.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

bool samePixels(const QImage& a, const QImage& b)
{
    // Images of different formats never compare equal in Qt, and one that went through PNG may
    // come back in another format, so both are converted first.
    return a.size() == b.size() && a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

enum class Kind { InMemory, Clipboard };

class PasteboardContract : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override
    {
        if (GetParam() == Kind::InMemory)
            pasteboard = std::make_unique<InMemoryPasteboard>();
        else
            pasteboard = std::make_unique<ClipboardPasteboard>();
        // The system clipboard may still hold items from an earlier test.
        pasteboard->clearContents();
    }

    std::unique_ptr<Pasteboard> pasteboard;
};

TEST_P(PasteboardContract, WritesReplaceWhatWasThereAfterClearing)
{
    EXPECT_EQ(pasteboard->itemCount(), 0);
    EXPECT_TRUE(pasteboard->writeString("120 x 45"));
    EXPECT_EQ(pasteboard->itemCount(), 1);
    EXPECT_EQ(pasteboard->string(), "120 x 45");

    pasteboard->clearContents();
    EXPECT_EQ(pasteboard->itemCount(), 0);
    EXPECT_EQ(pasteboard->string(), QString());

    EXPECT_TRUE(pasteboard->writeString("40"));
    EXPECT_EQ(pasteboard->string(), "40");
    EXPECT_TRUE(pasteboard->image().isNull());
}

TEST_P(PasteboardContract, ImagesKeepTheirPixelsAndPointSize)
{
    const QImage image = sampleImage(2);
    ASSERT_TRUE(pasteboard->writeImage(image));
    EXPECT_EQ(pasteboard->itemCount(), 1);
    const QImage read = pasteboard->image();
    EXPECT_TRUE(samePixels(read, image));
    // The ratio has to travel with the image; if it were lost, the image would read back at twice
    // its size in points.
    EXPECT_EQ(read.devicePixelRatio(), 2.0);
    EXPECT_EQ(read.deviceIndependentSize(), QSizeF(3, 2));
}

TEST_P(PasteboardContract, TextAndImageTogether)
{
    ASSERT_TRUE(pasteboard->writeString("caption"));
    // No clearing in between, so the image joins the text instead of replacing it.
    ASSERT_TRUE(pasteboard->writeImage(sampleImage(1)));
    EXPECT_EQ(pasteboard->itemCount(), 2);
    EXPECT_EQ(pasteboard->string(), "caption");
    EXPECT_FALSE(pasteboard->image().isNull());
}

TEST_P(PasteboardContract, NullImageIsRefused)
{
    EXPECT_FALSE(pasteboard->writeImage(QImage()));
    EXPECT_EQ(pasteboard->itemCount(), 0);
}

// Names the two runs in the test output, where they would otherwise appear as numbers.
INSTANTIATE_TEST_SUITE_P(Pasteboards, PasteboardContract, ::testing::Values(Kind::InMemory, Kind::Clipboard),
    [](const auto& info) { return info.param == Kind::InMemory ? std::string("InMemory") : std::string("Clipboard"); });

TEST(ClipboardPasteboard, PutsPlainTextAndPngOnTheSystemClipboard)
{
    ClipboardPasteboard pasteboard;
    pasteboard.clearContents();
    pasteboard.writeString("80");
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat("text/plain"));
    EXPECT_EQ(QString::fromUtf8(data->data("text/plain")), "80");

    pasteboard.clearContents();
    const QImage image = sampleImage(1);
    pasteboard.writeImage(image);
    // Fetched anew because the clipboard owns the data object and the write has replaced it.
    data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data->hasFormat("image/png"));
    // Decodes the raw PNG bytes, as another program would, instead of asking Qt for a ready image.
    EXPECT_TRUE(samePixels(QImage::fromData(data->data("image/png"), "PNG"), image));
    EXPECT_TRUE(data->hasImage());
    EXPECT_FALSE(data->hasText());
}

TEST(ClipboardPasteboard, ReadsWhatAnotherProgramPutThere)
{
    ClipboardPasteboard pasteboard;
    pasteboard.clearContents();
    pasteboard.writeString("ours");
    pasteboard.writeImage(sampleImage(1));
    // Going straight to Qt's clipboard bypasses the pasteboard, just as a copy made elsewhere
    // would.
    QGuiApplication::clipboard()->setText("theirs");
    EXPECT_EQ(pasteboard.string(), "theirs");
    // Neither the old text nor the old image is counted any more.
    EXPECT_EQ(pasteboard.itemCount(), 1);

    // Writing without clearing after someone else took the clipboard does
    // not bring our earlier items back.
    pasteboard.writeString("again");
    EXPECT_EQ(pasteboard.itemCount(), 1);
    EXPECT_TRUE(pasteboard.image().isNull());
}

TEST(ClipboardPasteboard, GeneralPasteboardIsTheClipboard)
{
    Pasteboard& general = Pasteboard::generalPasteboard();
    EXPECT_NE(dynamic_cast<ClipboardPasteboard*>(&general), nullptr);
    // Repeated calls answer the same object, not a new pasteboard each time.
    EXPECT_EQ(&general, &Pasteboard::generalPasteboard());
    general.clearContents();
    general.writeString("general");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "general");
}

} // namespace
} // namespace tarvel
