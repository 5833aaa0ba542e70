// A window whose adoption by the application fails for want of memory: its
// reference stays null and nothing refers to the destroyed window. A program
// of its own, as it replaces the global allocation functions to make one
// allocation fail on demand.

#include "platform/application.h"
#include "platform/forms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {

// Set on the test's thread: the next allocation there fails.
thread_local bool failNextAllocation = false;

void* Allocate(std::size_t size)
{
    return std::malloc(size == 0 ? 1 : size);
}

// A window that is built whole, after which the next allocation, the first
// of its adoption, fails.
class TAdoptionFailingForm : public TForm {
public:
    TAdoptionFailingForm() { failNextAllocation = true; }
    ~TAdoptionFailingForm() override { ++destroyed; }
    Q_DISABLE_COPY_MOVE(TAdoptionFailingForm)

    static inline int destroyed = 0;
};

} // namespace

void* operator new(std::size_t size)
{
    if (failNextAllocation) {
        failNextAllocation = false;
        throw std::bad_alloc();
    }
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (failNextAllocation) {
        failNextAllocation = false;
        return nullptr;
    }
    return Allocate(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

TEST(AdoptionFailureTest, LeavesTheReferenceNullAndNoMainWindow)
{
    // Static, as a window's reference must outlive the window.
    static TAdoptionFailingForm* form = nullptr;
    EXPECT_THROW(Application->CreateForm(form), std::bad_alloc);
    failNextAllocation = false;

    EXPECT_EQ(TAdoptionFailingForm::destroyed, 1);
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(Application->MainForm(), nullptr);
}

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    TApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
