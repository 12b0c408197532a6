/*
 * Maps an issuer number to the name of its jurisdiction by a linear search through a constant
 * table. A row can be found under two numbers, the proper one and the one that results when a
 * header has lost a digit, so callers need not know which kind they hold.
 */
#include "parsers/aamva/issuers.h"

namespace NSZentrova::aamva {
namespace {

struct Issuer {
    int iin;
    // The digits behind move up, and the next header digit fills the sixth place. From 636033
    // remain 36033, and a following 0 makes 360330. For 604427 the result is 044270, which is
    // 44270 as a number.
    int shiftedIin;  // what is read from a header that has lost the number's first digit
    std::string_view jurisdiction;
};

// No number occurs twice, neither within a column nor across the two, so the order of rows does
// not affect a lookup. A new row has to keep this, as the first match wins.
constexpr Issuer iiNumbers[] = {
    {636033, 360330, "Alabama"},
    {636059, 360590, "Alaska"},
    {604427, 44270, "American Samoa"},
    {636026, 360260, "Arizona"},
    {636021, 360210, "Arkansas"},
    {636028, 360280, "British Columbia"},
    {636014, 360140, "California"},
    {636056, 360560, "Coahuila"},
    {636020, 360200, "Colorado"},
    {636006, 360060, "Connecticut"},
    {636011, 360110, "Delaware"},
    {636043, 360430, "District of Columbia"},
    {636010, 360100, "Florida"},
    {636055, 360550, "Georgia"},
    {636019, 360190, "Guam"},
    {636047, 360470, "Hawaii"},
    {636057, 360570, "Hidalgo"},
    {636050, 360500, "Idaho"},
    {636035, 360350, "Illinois"},
    {636037, 360370, "Indiana"},
    {636018, 360180, "Iowa"},
    {636022, 360220, "Kansas"},
    {636046, 360460, "Kentucky"},
    {636007, 360070, "Louisiana"},
    {636041, 360410, "Maine"},
    {636048, 360480, "Manitoba"},
    {636003, 360030, "Maryland"},
    {636002, 360020, "Massachusetts"},
    {636032, 360320, "Michigan"},
    {636038, 360380, "Minnesota"},
    {636051, 360510, "Mississippi"},
    {636030, 360300, "Missouri"},
    {636008, 360080, "Montana"},
    {636054, 360540, "Nebraska"},
    {636049, 360490, "Nevada"},
    {636017, 360170, "New Brunswick"},
    {636039, 360390, "New Hampshire"},
    {636036, 360360, "New Jersey"},
    {636009, 360090, "New Mexico"},
    {636001, 360010, "New York"},
    {636016, 360160, "Newfoundland"},
    {636004, 360040, "North Carolina"},
    {636034, 360340, "North Dakota"},
    {636013, 360130, "Nova Scotia"},
    {636023, 360230, "Ohio"},
    {636058, 360580, "Oklahoma"},
    {636012, 360120, "Ontario"},
    {636029, 360290, "Oregon"},
    {636025, 360250, "Pennsylvania"},
    {604426, 344260, "Prince Edward Island"},
    {604428, 344280, "Quebec"},
    {636052, 360520, "Rhode Island"},
    {636044, 360440, "Saskatchewan"},
    {636005, 360050, "South Carolina"},
    {636042, 360420, "South Dakota"},
    {636027, 360270, "State Dept (USA)"},
    {636053, 360530, "Tennessee"},
    {636015, 360150, "Texas"},
    {636062, 360620, "US Virgin Islands"},
    {636040, 360400, "Utah"},
    {636024, 360240, "Vermont"},
    {636000, 360000, "Virginia"},
    {636045, 360450, "Washington"},
    {636061, 360610, "West Virginia"},
    {636031, 360310, "Wisconsin"},
    {636060, 360600, "Wyoming"},
    {604429, 344290, "Yukon"},
};

}  // namespace

// The name is a view of a string literal and stays valid for the whole run. No row has the number
// 0, so callers can pass 0 for a number they could not read and get nothing back.
std::optional<std::string_view> JurisdictionOf(int iin) {
    for (const Issuer& issuer : iiNumbers)
        if (issuer.iin == iin || issuer.shiftedIin == iin) return issuer.jurisdiction;
    return std::nullopt;
}

}  // namespace NSZentrova::aamva
