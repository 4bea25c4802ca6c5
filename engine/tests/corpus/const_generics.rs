#[derive(Clone, Copy)]
pub struct Matrix<T, const ROWS: usize, const COLS: usize = 4> {
    data: [[T; COLS]; ROWS],
    stride: [usize; { ROWS * 2 }],
}
