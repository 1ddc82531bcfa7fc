-- Warehouse and finance documents: opening stock, transfers, assemblies and dismantlings, cost
-- adjustments, counts, other receipts and issues, losses, cash expenses, other income and bank
-- transfers.
--
-- Headers are keyed by their number (OrderNo), lines by number and line number (SerialNo), with
-- the states of the trade documents: CheckFlag 1 approved, RedFlag 1 a red copy, HasRed 1 reversed.

-- Opening stock: the first stock of each goods in one warehouse, at its cost (CKPrice).
CREATE TABLE CKInitStore (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    StoreNo             VARCHAR(20) REFERENCES JBStore (StoreNo),
    CKAmount            {money} DEFAULT 0,
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    Memo                VARCHAR(200),
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);

CREATE TABLE CKInitStoreDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES CKInitStore (OrderNo),
    SerialNo            INTEGER NOT NULL,
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    BarCode             VARCHAR(40),
    Quantity            DOUBLE PRECISION DEFAULT 0,
    CKPrice             DOUBLE PRECISION DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);

CREATE INDEX IX_CKInitStoreDetail_GoodsNo ON CKInitStoreDetail (GoodsNo);

-- Transfers from the issuing warehouse (OutStoreNo) to the receiving one (InStoreNo); Amount at
-- the transfer price, CKAmount at cost.
CREATE TABLE CKMove (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    OutStoreNo          VARCHAR(20) REFERENCES JBStore (StoreNo),
    InStoreNo           VARCHAR(20) REFERENCES JBStore (StoreNo),
    Amount              {money} DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    Memo                VARCHAR(200),
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);

CREATE TABLE CKMoveDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES CKMove (OrderNo),
    SerialNo            INTEGER NOT NULL,
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    BarCode             VARCHAR(40),
    Quantity            DOUBLE PRECISION DEFAULT 0,
    Unit                VARCHAR(20),
    UnitRate            DOUBLE PRECISION DEFAULT 1,
    UnitQuantity        DOUBLE PRECISION DEFAULT 0,
    MixUnit             VARCHAR(40),
    Price               DOUBLE PRECISION DEFAULT 0,
    Amount              {money} DEFAULT 0,
    CKPrice             DOUBLE PRECISION DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);

CREATE INDEX IX_CKMoveDetail_GoodsNo ON CKMoveDetail (GoodsNo);

-- Other receipts (InOutFlag 0) and issues (1) of one warehouse, for a stock in/out type.
CREATE TABLE CKOtherInOut (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    InOutFlag           INTEGER,
    InOutTypeNo         INTEGER REFERENCES JBSTInOutType (STInOutTypeNo),
    StoreNo             VARCHAR(20) REFERENCES JBStore (StoreNo),
    CKAmount            {money} DEFAULT 0,
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    Memo                VARCHAR(200),
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);

CREATE TABLE CKOtherInOutDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES CKOtherInOut (OrderNo),
    SerialNo            INTEGER NOT NULL,
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    BarCode             VARCHAR(40),
    Quantity            DOUBLE PRECISION DEFAULT 0,
    CKPrice             DOUBLE PRECISION DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);

CREATE INDEX IX_CKOtherInOutDetail_GoodsNo ON CKOtherInOutDetail (GoodsNo);

-- Stock losses: goods taken out of a warehouse onto its loss quantity (CKCurrStore.LoseQty).
CREATE TABLE CKLose (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    StoreNo             VARCHAR(20) REFERENCES JBStore (StoreNo),
    CKAmount            {money} DEFAULT 0,
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    Memo                VARCHAR(200),
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);

CREATE TABLE CKLoseDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES CKLose (OrderNo),
    SerialNo            INTEGER NOT NULL,
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    BarCode             VARCHAR(40),
    Quantity            DOUBLE PRECISION DEFAULT 0,
    CKPrice             DOUBLE PRECISION DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);

CREATE INDEX IX_CKLoseDetail_GoodsNo ON CKLoseDetail (GoodsNo);

-- Assemblies: the components (lines) leave the warehouse and the product (header GoodsNo) comes
-- in at their rolled-up cost (CKPrice per product, CKAmount in all).
CREATE TABLE CKCombine (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    StoreNo             VARCHAR(20) REFERENCES JBStore (StoreNo),
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    Quantity            DOUBLE PRECISION DEFAULT 0,
    CKPrice             DOUBLE PRECISION DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    Memo                VARCHAR(200),
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);
CREATE INDEX IX_CKCombine_GoodsNo ON CKCombine (GoodsNo);

CREATE TABLE CKCombineDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES CKCombine (OrderNo),
    SerialNo            INTEGER NOT NULL,
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    BarCode             VARCHAR(40),
    Quantity            DOUBLE PRECISION DEFAULT 0,
    CKPrice             DOUBLE PRECISION DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);
CREATE INDEX IX_CKCombineDetail_GoodsNo ON CKCombineDetail (GoodsNo);

-- Dismantlings: the product leaves the warehouse and its components come in; no cost changes.
-- OutCostAmount: what the product's stock was worth less by its approval (its red copy: the
-- negative of what came back); Null while the dismantling is not approved.
CREATE TABLE CKDepart (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    StoreNo             VARCHAR(20) REFERENCES JBStore (StoreNo),
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    Quantity            DOUBLE PRECISION DEFAULT 0,
    CKPrice             DOUBLE PRECISION DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    Memo                VARCHAR(200),
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0,
    OutCostAmount       {money}
);
CREATE INDEX IX_CKDepart_GoodsNo ON CKDepart (GoodsNo);

CREATE TABLE CKDepartDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES CKDepart (OrderNo),
    SerialNo            INTEGER NOT NULL,
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    BarCode             VARCHAR(40),
    Quantity            DOUBLE PRECISION DEFAULT 0,
    CKPrice             DOUBLE PRECISION DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);
CREATE INDEX IX_CKDepartDetail_GoodsNo ON CKDepartDetail (GoodsNo);

-- Cost price adjustments: each line sets a new cost (CkNPrice) for a goods item in every
-- warehouse; CKOPrice is the cost it replaced, Price the change per unit and Amount the change of
-- the stock value (Price × Quantity, the stock of all warehouses).
CREATE TABLE CKAdjustPc (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    Memo                VARCHAR(200),
    Amount              {money} DEFAULT 0,
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);

CREATE TABLE CKAdjustPcDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES CKAdjustPc (OrderNo),
    SerialNo            INTEGER NOT NULL,
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    BarCode             VARCHAR(40),
    Quantity            DOUBLE PRECISION DEFAULT 0,
    CKOPrice            DOUBLE PRECISION DEFAULT 0,
    CkNPrice            DOUBLE PRECISION DEFAULT 0,
    Price               DOUBLE PRECISION DEFAULT 0,
    Amount              {money} DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);
CREATE INDEX IX_CKAdjustPcDetail_GoodsNo ON CKAdjustPcDetail (GoodsNo);

-- Stock counts of one warehouse, counted goods by goods (count method one). A line holds the book
-- stock read when the goods was entered (AccountQuantity), the counted quantity (RealQuantity, base
-- unit) and their difference (Quantity, surplus positive), valued at the cost price (CKAmount).
-- BeginTime is the time of the last save, EndTime that of the approval (Null until approved).
CREATE TABLE CKCheck (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    StoreNo             VARCHAR(20) REFERENCES JBStore (StoreNo),
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    BeginTime           {datetime},
    EndTime             {datetime},
    Amount              {money} DEFAULT 0,
    Memo                VARCHAR(200),
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);

CREATE TABLE CKCheckDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES CKCheck (OrderNo),
    SerialNo            INTEGER NOT NULL,
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    BarCode             VARCHAR(40),
    AccountQuantity     DOUBLE PRECISION DEFAULT 0,
    RealQuantity        DOUBLE PRECISION DEFAULT 0,
    Quantity            DOUBLE PRECISION DEFAULT 0,
    Unit                VARCHAR(20),
    MixUnit             VARCHAR(40),
    UnitRate            DOUBLE PRECISION DEFAULT 1,
    UnitQuantity        DOUBLE PRECISION DEFAULT 0,
    CKPrice             DOUBLE PRECISION DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);
CREATE INDEX IX_CKCheckDetail_Goods ON CKCheckDetail (GoodsNo);

-- Whole-warehouse counts (count method two): started with every goods the warehouse holds, counted
-- on count-input sheets, summed from the approved sheets. The columns follow method one.
CREATE TABLE CKWholeCheck (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    StoreNo             VARCHAR(20) REFERENCES JBStore (StoreNo),
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    BeginTime           {datetime},
    EndTime             {datetime},
    Amount              {money} DEFAULT 0,
    Memo                VARCHAR(200),
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);

CREATE TABLE CKWholeCheckDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES CKWholeCheck (OrderNo),
    SerialNo            INTEGER NOT NULL,
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    BarCode             VARCHAR(40),
    AccountQuantity     DOUBLE PRECISION DEFAULT 0,
    RealQuantity        DOUBLE PRECISION,
    Quantity            DOUBLE PRECISION DEFAULT 0,
    CKPrice             DOUBLE PRECISION DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);
CREATE INDEX IX_CKWholeCheckDetail_Goods ON CKWholeCheckDetail (GoodsNo);

-- Count-input sheets: what one counting team counted for a whole count (WholeOrderNo). The sheet
-- names its count without a foreign key: the count's saves store its header anew.
CREATE TABLE CKSaveCheck (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    WholeOrderNo        VARCHAR(30),
    StoreNo             VARCHAR(20) REFERENCES JBStore (StoreNo),
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    Memo                VARCHAR(200),
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);
CREATE INDEX IX_CKSaveCheck_Whole ON CKSaveCheck (WholeOrderNo);

CREATE TABLE CKSaveCheckDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES CKSaveCheck (OrderNo),
    SerialNo            INTEGER NOT NULL,
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    BarCode             VARCHAR(40),
    Quantity            DOUBLE PRECISION DEFAULT 0,
    Unit                VARCHAR(20),
    MixUnit             VARCHAR(40),
    UnitRate            DOUBLE PRECISION DEFAULT 1,
    UnitQuantity        DOUBLE PRECISION DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);
CREATE INDEX IX_CKSaveCheckDetail_Goods ON CKSaveCheckDetail (GoodsNo);

-- Cash expenses and other income: one settlement account (RePayType) pays the expense items or
-- receives the income items of the lines; Amount is the lines' total.
CREATE TABLE CWExpense (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    RePayType           VARCHAR(20) REFERENCES JBAccountDetail (AccSubjectNo),
    Amount              {money} DEFAULT 0,
    Memo                VARCHAR(200),
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);

CREATE TABLE CWExpenseDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES CWExpense (OrderNo),
    SerialNo            INTEGER NOT NULL,
    ExpenseNo           VARCHAR(20) REFERENCES JBExpense (ExpenseNo),
    Amount              {money} DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);

CREATE TABLE CWInCome (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    RePayType           VARCHAR(20) REFERENCES JBAccountDetail (AccSubjectNo),
    Amount              {money} DEFAULT 0,
    Memo                VARCHAR(200),
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);

CREATE TABLE CWInComeDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES CWInCome (OrderNo),
    SerialNo            INTEGER NOT NULL,
    ExpenseNo           VARCHAR(20) REFERENCES JBExpense (ExpenseNo),
    Amount              {money} DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);

-- Bank deposits and withdrawals: each line moves Amount from OutRePayType to InRePayType.
CREATE TABLE CWBank (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    Amount              {money} DEFAULT 0,
    Memo                VARCHAR(200),
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);

CREATE TABLE CWBankDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES CWBank (OrderNo),
    SerialNo            INTEGER NOT NULL,
    OutRePayType        VARCHAR(20) REFERENCES JBAccountDetail (AccSubjectNo),
    InRePayType         VARCHAR(20) REFERENCES JBAccountDetail (AccSubjectNo),
    Amount              {money} DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);
