import Orzola.Views

// A placeholder until the screen is built.
ScreenPlaceholder {
    title: "Search"
    icon: "search"
}
