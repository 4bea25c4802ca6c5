pub enum Either<L, R> where L: Into<R> {
    Left(L),
    Right(R),
}
