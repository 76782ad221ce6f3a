// A recipe of a service answer, and the same JSON read again as a stored recipe.
#include "FuzzTarget.h"
#include "NoAnalytics.h"

#include "Models/Entities/Recipe.h"
#include "Services/Json/RecipeJsonParser.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzTarget::Quiet();
    FuzzTarget::ReportNowhere();
    const QString text = FuzzTarget::Text(data, size);
    try {
        Orzola::RecipeJsonParser::LoadRecipeFromJToken(Orzola::RecipeJsonParser::LoadJsonFromString(text));
    } catch (const std::exception &) {
    }
    Orzola::Recipe recipe;
    // The raw text is stored even if loading it failed above, so the stored recipe's readers meet
    // malformed JSON as well.
    recipe.Json = text;
    for (auto parse : {&Orzola::RecipeJsonParser::ParseIngredients, &Orzola::RecipeJsonParser::ParseNutrients,
                       &Orzola::RecipeJsonParser::ParseDirections}) {
        // Inside the loop, so that a refusal of the ingredients does not keep the nutrients and
        // directions from being read.
        try {
            parse(recipe);
        } catch (const std::exception &) {
        }
    }
    return 0;
}
