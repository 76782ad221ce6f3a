import Orzola.Views as Real

// The application's own alert, found here because the tests look for views in this folder.
Real.LoginWithEmailAlert {
}
