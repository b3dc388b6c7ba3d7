// Keeps the game library non-empty while its folders fill up.
namespace inkpaw {
int game_library_anchor = 0;
}
