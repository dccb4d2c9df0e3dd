#pragma once
// One indicator formula as the user knows it: name, texts, source, up to eight
// parameters with limits, defaults and per-period values, display flags.
// Its two serialized forms (the current one with the 240-byte fixed block and
// the older text-first one) are file formats and are kept byte for byte.

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace formula::archive {
class ArchiveReader;
class ArchiveWriter;
}  // namespace formula::archive

constexpr int kMaxFormulaParams = 8;
constexpr int kPeriodSlotCount = 16;
constexpr int kFormulaLanguageCount = 3;  // 0 simplified Chinese, 1 traditional, 2 English
// Records carrying this mark are kept out of formular.dat.
constexpr int32_t kNoSaveMark = 33134999;
constexpr uint32_t kNewFormatMarker = 0x03B71E1A;
// What the indicator editor puts in level slots that were not typed.
constexpr float kUnsetLineLevel = -1.0e21f;
// Marks a fixed block whose intraday strip flag has its own word. Blocks
// written before kept the flag in word 0, the first parameter's maximum.
constexpr uint32_t kStripFlagMark = 0x50525453;  // "STRP"

// Chart period code of each period slot; slot 15 holds no code.
constexpr std::array<int, kPeriodSlotCount> kPeriodSlotTable = {35, 36, 1, 2, 3, 4, 37, 38,
                                                                5,  6,  7, 16, 17, 15, 8, 0};

struct FormularFixedBlock {
    float paramMax[8];
    float paramMin[8];
    float paramDefault[8];
    float paramExtra[8];
    float lineLevels[7];
    uint8_t reserved1[12];
    uint8_t periodEnabled[16];
    int32_t isSystem;
    int32_t showInKLineStrip;
    int32_t isProtected;
    uint8_t drawOnMainChart;
    uint8_t paramCount;
    uint8_t reservedFlag;
    uint8_t hasStyleBlock;
    uint8_t reserved2[8];
    uint8_t fixedValueMode;
    uint8_t usesPriceDistribution;
    uint8_t reserved3[2];
    int32_t noSaveMark;
    uint32_t stripFlagMark;  // kStripFlagMark, or older bytes
    int32_t intradayStripFlag;
    uint8_t reserved4[16];
};
static_assert(sizeof(FormularFixedBlock) == 240);
static_assert(offsetof(FormularFixedBlock, lineLevels) == 128);
static_assert(offsetof(FormularFixedBlock, periodEnabled) == 168);
static_assert(offsetof(FormularFixedBlock, isSystem) == 184);
static_assert(offsetof(FormularFixedBlock, drawOnMainChart) == 196);
static_assert(offsetof(FormularFixedBlock, hasStyleBlock) == 199);
static_assert(offsetof(FormularFixedBlock, fixedValueMode) == 208);
static_assert(offsetof(FormularFixedBlock, noSaveMark) == 212);
static_assert(offsetof(FormularFixedBlock, intradayStripFlag) == 220);

struct FormularStyleBlock {
    int32_t widths[4] = {5, 5, 5, 5};
    uint32_t colours[4] = {0x00FF0000, 0x0000FF00, 0x00FF0000, 0x0000FF00};
    int32_t flags[2] = {0, 0};
    float values[4] = {-0.2f, 0.5f, 20.0f, 10000.0f};
    uint8_t spare[16] = {};
};
static_assert(sizeof(FormularStyleBlock) == 72);

// Parameter i's value in each period slot.
struct FLOAT11 {
    float values[kPeriodSlotCount] = {};
};

// Process-wide choice of the serialized form: the new form while on. The
// store and exchange routines set it around their file operations.
bool& FormularFormatSwitch();

class CFormularContent {
public:
    static constexpr const char* kClassName = "CFormularContent";
    static constexpr uint16_t kSchema = 1;

    CFormularContent();
    CFormularContent(const CFormularContent&) = delete;
    CFormularContent& operator=(const CFormularContent&) = delete;
    virtual ~CFormularContent();

    static std::unique_ptr<CFormularContent> CreateObject();

    // In the form chosen by FormularFormatSwitch.
    void Serialize(formula::archive::ArchiveWriter& out);
    void Serialize(formula::archive::ArchiveReader& in);
    // Explicit forms.
    void StoreNew(formula::archive::ArchiveWriter& out);
    void LoadNew(formula::archive::ArchiveReader& in);
    void StoreOld(formula::archive::ArchiveWriter& out) const;
    void LoadOld(formula::archive::ArchiveReader& in);

    void Copy(const CFormularContent* from);
    void InitPeriodParams();
    // Refreshes usesPriceDistribution from the compiler and returns it.
    uint8_t CheckCompile();

    // The parameter count limited to the 8 slots of the tables; a loaded
    // record may carry a larger byte, which is kept as it is in files.
    int ParamCount() const;

    // The time-sharing and tick strips' flag; never touches a parameter.
    int32_t IntradayStripFlag() const;
    void SetIntradayStripFlag(int32_t value);

    FormularFixedBlock fixed;
    std::unique_ptr<FormularStyleBlock> styleBlock;
    std::vector<FLOAT11> periodParams;

    QString name;
    QString password;
    QString description;
    QString descriptionByLang[kFormulaLanguageCount];
    QString secondText;
    QString secondTextByLang[kFormulaLanguageCount];
    QString annotation;
    QString annotationByLang[kFormulaLanguageCount];
    QString category;
    QString categoryByLang[kFormulaLanguageCount];
    QString paramNames[kMaxFormulaParams];
    QString source;
    QString sealedTextA;
    QString sealedTextB;
    QString reservedTextA;
    QString reservedTextB;
    QString reservedTextC;
    QString termClass;

    float fixedValues[kMaxFormulaParams];

private:
    void TakeLegacyStripFlag();
};

// Value of parameter n (0-based) for a chart of the given period code.
// Throws std::invalid_argument for a negative n or one beyond the 8 slots.
float GetFormularParamValue(int n, int periodCode, const CFormularContent& f);

// Either sealed text hides the formula's source.
bool IsFormularSealed(const CFormularContent& f);
// What the dialogs show as a formula's source.
QString GetFormularDisplaySource(const CFormularContent& f);

inline bool IsNotBlank(const QString& s) { return !s.isEmpty(); }

