pub struct Pair<A, B>(pub A, pub B) where A: PartialEq<B>;
