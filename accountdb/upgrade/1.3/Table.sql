-- From 1.2: the purchasing and sales documents, and the cost steps of the postings.
-- One row per cost step of a posting: the goods' cost before and after the step. Un-approving a
-- document, or posting its red copy, undoes its steps newest first and removes them.
CREATE TABLE IF NOT EXISTS CKCostLog (
    LogNo               {identity},
    TableName           VARCHAR(30) NOT NULL,
    OrderNo             VARCHAR(30) NOT NULL,
    SerialNo            INTEGER,
    GoodsNo             VARCHAR(20) NOT NULL REFERENCES JBGoods (GoodsNo),
    CostBefore          DOUBLE PRECISION,
    CostAfter           DOUBLE PRECISION
);
CREATE INDEX IF NOT EXISTS IX_CKCostLog_Order ON CKCostLog (TableName, OrderNo);

-- Purchase orders. Settle type: 0 none, 1 stock document on approval, 2 advance payment, 3 both.
CREATE TABLE IF NOT EXISTS JHOrder (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    SupplierNo          VARCHAR(20) REFERENCES JBSupplier (SupplierNo),
    StoreNo             VARCHAR(20) REFERENCES JBStore (StoreNo),
    DeliveryDate        {datetime},
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    Memo                VARCHAR(200),
    SettleTypeFlag      INTEGER DEFAULT 0,
    PreAmount           {money} DEFAULT 0,
    RePayType           VARCHAR(20) REFERENCES JBAccountDetail (AccSubjectNo),
    Amount              {money} DEFAULT 0,
    BuyAmount           {money} DEFAULT 0,
    TaxAmount           {money} DEFAULT 0,
    Discount            DOUBLE PRECISION DEFAULT 100,
    TaxRate             DOUBLE PRECISION DEFAULT 0,
    RecordCount         INTEGER DEFAULT 0,
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0,
    FinishFlag          INTEGER DEFAULT 0,
    StopFlag            INTEGER DEFAULT 0,
    CKJHCheckOrderNO    VARCHAR(30) DEFAULT '',
    JHPayOrderNO        VARCHAR(30) DEFAULT ''
);

CREATE TABLE IF NOT EXISTS JHOrderDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES JHOrder (OrderNo),
    SerialNo            INTEGER NOT NULL,
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    BarCode             VARCHAR(40),
    StoreNo             VARCHAR(20) REFERENCES JBStore (StoreNo),
    Quantity            DOUBLE PRECISION DEFAULT 0,
    Unit                VARCHAR(20),
    MixUnit             VARCHAR(40),
    UnitRate            DOUBLE PRECISION DEFAULT 1,
    UnitQuantity        DOUBLE PRECISION DEFAULT 0,
    UnitPrice           DOUBLE PRECISION DEFAULT 0,
    OrigPrice           DOUBLE PRECISION DEFAULT 0,
    Price               DOUBLE PRECISION DEFAULT 0,
    DisCount            DOUBLE PRECISION DEFAULT 100,
    TaxRate             DOUBLE PRECISION DEFAULT 0,
    BuyAmount           {money} DEFAULT 0,
    TaxAmount           {money} DEFAULT 0,
    Amount              {money} DEFAULT 0,
    InStoreQty          DOUBLE PRECISION DEFAULT 0,
    ReturnQty           DOUBLE PRECISION DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);

CREATE INDEX IF NOT EXISTS IX_JHOrderDetail_GoodsNo ON JHOrderDetail (GoodsNo);

-- Purchase return orders: lines point at the order line they return (RelateOrderNo, OrderSerialNo).
CREATE TABLE IF NOT EXISTS JHReOrder (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    SupplierNo          VARCHAR(20) REFERENCES JBSupplier (SupplierNo),
    StoreNo             VARCHAR(20) REFERENCES JBStore (StoreNo),
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    Memo                VARCHAR(200),
    ReturnOrderNo       VARCHAR(30),
    Discount            DOUBLE PRECISION DEFAULT 100,
    TaxRate             DOUBLE PRECISION DEFAULT 0,
    SettleTypeFlag      INTEGER DEFAULT 0,
    PreAmount           {money} DEFAULT 0,
    RePayType           VARCHAR(20) REFERENCES JBAccountDetail (AccSubjectNo),
    Amount              {money} DEFAULT 0,
    BuyAmount           {money} DEFAULT 0,
    TaxAmount           {money} DEFAULT 0,
    RecordCount         INTEGER DEFAULT 0,
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0,
    FinishFlag          INTEGER DEFAULT 0,
    StopFlag            INTEGER DEFAULT 0,
    CKJHCheckOrderNO    VARCHAR(30) DEFAULT '',
    JHPayOrderNO        VARCHAR(30) DEFAULT ''
);

CREATE TABLE IF NOT EXISTS JHReOrderDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES JHReOrder (OrderNo),
    SerialNo            INTEGER NOT NULL,
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    BarCode             VARCHAR(40),
    StoreNo             VARCHAR(20) REFERENCES JBStore (StoreNo),
    Quantity            DOUBLE PRECISION DEFAULT 0,
    Unit                VARCHAR(20),
    MixUnit             VARCHAR(40),
    UnitRate            DOUBLE PRECISION DEFAULT 1,
    UnitQuantity        DOUBLE PRECISION DEFAULT 0,
    UnitPrice           DOUBLE PRECISION DEFAULT 0,
    OrigPrice           DOUBLE PRECISION DEFAULT 0,
    Price               DOUBLE PRECISION DEFAULT 0,
    DisCount            DOUBLE PRECISION DEFAULT 100,
    TaxRate             DOUBLE PRECISION DEFAULT 0,
    BuyAmount           {money} DEFAULT 0,
    TaxAmount           {money} DEFAULT 0,
    Amount              {money} DEFAULT 0,
    RelateOrderNo       VARCHAR(30),
    OrderSerialNo       INTEGER,
    InStoreQty          DOUBLE PRECISION DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);

CREATE INDEX IF NOT EXISTS IX_JHReOrderDetail_Relate ON JHReOrderDetail (RelateOrderNo, OrderSerialNo);

-- Purchase receipts. InOutTypeNo 1 receipt, 2 return; CollateType 1 settled on approval.
CREATE TABLE IF NOT EXISTS CKJHCheck (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    SupplierNo          VARCHAR(20) REFERENCES JBSupplier (SupplierNo),
    StoreNo             VARCHAR(20) REFERENCES JBStore (StoreNo),
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    InOutTypeNo         INTEGER DEFAULT 1,
    BillOrderNo         VARCHAR(30),
    Memo                VARCHAR(200),
    CollateType         INTEGER DEFAULT 0,
    RePayType           VARCHAR(20) REFERENCES JBAccountDetail (AccSubjectNo),
    Amount              {money} DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    PayAmount           {money} DEFAULT 0,
    AdjustAmount        {money} DEFAULT 0,
    PatchAmount         {money} DEFAULT 0,
    RecordCount         INTEGER DEFAULT 0,
    JHPayOrderNO        VARCHAR(30) DEFAULT '',
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);

CREATE INDEX IF NOT EXISTS IX_CKJHCheck_SupplierNo ON CKJHCheck (SupplierNo);
CREATE INDEX IF NOT EXISTS IX_CKJHCheck_BillOrderNo ON CKJHCheck (BillOrderNo);

CREATE TABLE IF NOT EXISTS CKJHCheckDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES CKJHCheck (OrderNo),
    SerialNo            INTEGER NOT NULL,
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    BarCode             VARCHAR(40),
    StoreNo             VARCHAR(20) REFERENCES JBStore (StoreNo),
    Quantity            DOUBLE PRECISION DEFAULT 0,
    Unit                VARCHAR(20),
    MixUnit             VARCHAR(40),
    UnitRate            DOUBLE PRECISION DEFAULT 1,
    UnitQuantity        DOUBLE PRECISION DEFAULT 0,
    UnitPrice           DOUBLE PRECISION DEFAULT 0,
    OrigPrice           DOUBLE PRECISION DEFAULT 0,
    Price               DOUBLE PRECISION DEFAULT 0,
    DisCount            DOUBLE PRECISION DEFAULT 100,
    TaxRate             DOUBLE PRECISION DEFAULT 0,
    BuyAmount           {money} DEFAULT 0,
    TaxAmount           {money} DEFAULT 0,
    Amount              {money} DEFAULT 0,
    CKPrice             DOUBLE PRECISION DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    PatchPrice          DOUBLE PRECISION DEFAULT 0,
    PatchAmount         {money} DEFAULT 0,
    RelatedOrderNo      VARCHAR(30),
    OrderSerialNo       INTEGER,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);

CREATE INDEX IF NOT EXISTS IX_CKJHCheckDetail_GoodsNo ON CKJHCheckDetail (GoodsNo);
CREATE INDEX IF NOT EXISTS IX_CKJHCheckDetail_Related ON CKJHCheckDetail (RelatedOrderNo, OrderSerialNo);

-- Purchase expenses. ExpenseType "对方垫付", "我方垫付" or "自营费用"; CollateType 1 settled on approval.
CREATE TABLE IF NOT EXISTS JHExpense (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    SupplierNo          VARCHAR(20) REFERENCES JBSupplier (SupplierNo),
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    ExpenseType         VARCHAR(20),
    CollateType         INTEGER DEFAULT 0,
    RePayType           VARCHAR(20) REFERENCES JBAccountDetail (AccSubjectNo),
    Amount              {money} DEFAULT 0,
    PayAmount           {money} DEFAULT 0,
    AdjustAmount        {money} DEFAULT 0,
    JHPayOrderNO        VARCHAR(30) DEFAULT '',
    RecordCount         INTEGER DEFAULT 0,
    Memo                VARCHAR(200),
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);

CREATE TABLE IF NOT EXISTS JHExpenseDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES JHExpense (OrderNo),
    SerialNo            INTEGER NOT NULL,
    ExpenseNo           VARCHAR(20) REFERENCES JBExpense (ExpenseNo),
    Amount              {money} DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);

-- Supplier payments. PayType 1 settlement, 2 advance, 3 advance against the balance, 4 balance into advance, 5 direct.
-- A line settles one document: TableType 1 a stock document, 2 an expense.
CREATE TABLE IF NOT EXISTS JHPay (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    SupplierNo          VARCHAR(20) REFERENCES JBSupplier (SupplierNo),
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    PayType             INTEGER DEFAULT 1,
    RePayType           VARCHAR(20) REFERENCES JBAccountDetail (AccSubjectNo),
    BankNo              VARCHAR(40),
    Amount              {money} DEFAULT 0,
    TAdjustAmount       {money} DEFAULT 0,
    LastAmount          {money} DEFAULT 0,
    RecordCount         INTEGER DEFAULT 0,
    BillOrderNo         VARCHAR(30),
    Memo                VARCHAR(200),
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);

CREATE INDEX IF NOT EXISTS IX_JHPay_BillOrderNo ON JHPay (BillOrderNo);

CREATE TABLE IF NOT EXISTS JHPayDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES JHPay (OrderNo),
    SerialNo            INTEGER NOT NULL,
    PayOrderNo          VARCHAR(30),
    TableType           INTEGER DEFAULT 1,
    NowCollated         {money} DEFAULT 0,
    Adjust              {money} DEFAULT 0,
    Amount              {money} DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);

CREATE INDEX IF NOT EXISTS IX_JHPayDetail_PayOrderNo ON JHPayDetail (PayOrderNo);

-- Sales orders. Settle type: 0 none, 1 stock document on approval, 2 advance payment, 3 both.
CREATE TABLE IF NOT EXISTS XSOrder (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    ClientNo            VARCHAR(20) REFERENCES JBClient (ClientNo),
    StoreNo             VARCHAR(20) REFERENCES JBStore (StoreNo),
    DeliveryDate        {datetime},
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    Memo                VARCHAR(200),
    SettleTypeFlag      INTEGER DEFAULT 0,
    PreAmount           {money} DEFAULT 0,
    RePayType           VARCHAR(20) REFERENCES JBAccountDetail (AccSubjectNo),
    Amount              {money} DEFAULT 0,
    SaleAmount          {money} DEFAULT 0,
    TaxAmount           {money} DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    Discount            DOUBLE PRECISION DEFAULT 100,
    TaxRate             DOUBLE PRECISION DEFAULT 0,
    RecordCount         INTEGER DEFAULT 0,
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0,
    FinishFlag          INTEGER DEFAULT 0,
    StopFlag            INTEGER DEFAULT 0,
    CKXSCheckOrderNO    VARCHAR(30) DEFAULT '',
    XSReceiveOrderNO    VARCHAR(30) DEFAULT ''
);

CREATE TABLE IF NOT EXISTS XSOrderDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES XSOrder (OrderNo),
    SerialNo            INTEGER NOT NULL,
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    BarCode             VARCHAR(40),
    StoreNo             VARCHAR(20) REFERENCES JBStore (StoreNo),
    Quantity            DOUBLE PRECISION DEFAULT 0,
    Unit                VARCHAR(20),
    MixUnit             VARCHAR(40),
    UnitRate            DOUBLE PRECISION DEFAULT 1,
    UnitQuantity        DOUBLE PRECISION DEFAULT 0,
    UnitPrice           DOUBLE PRECISION DEFAULT 0,
    OrigPrice           DOUBLE PRECISION DEFAULT 0,
    Price               DOUBLE PRECISION DEFAULT 0,
    DisCount            DOUBLE PRECISION DEFAULT 100,
    TaxRate             DOUBLE PRECISION DEFAULT 0,
    SaleAmount          {money} DEFAULT 0,
    TaxAmount           {money} DEFAULT 0,
    Amount              {money} DEFAULT 0,
    CKPrice             DOUBLE PRECISION DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    OutStoreQty         DOUBLE PRECISION DEFAULT 0,
    ReturnQty           DOUBLE PRECISION DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);

CREATE INDEX IF NOT EXISTS IX_XSOrderDetail_GoodsNo ON XSOrderDetail (GoodsNo);

-- Sales return orders: lines point at the order line they return (RelateOrderNo, OrderSerialNo).
CREATE TABLE IF NOT EXISTS XSReOrder (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    ClientNo            VARCHAR(20) REFERENCES JBClient (ClientNo),
    StoreNo             VARCHAR(20) REFERENCES JBStore (StoreNo),
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    Memo                VARCHAR(200),
    ReturnOrderNo       VARCHAR(30),
    Discount            DOUBLE PRECISION DEFAULT 100,
    TaxRate             DOUBLE PRECISION DEFAULT 0,
    SettleTypeFlag      INTEGER DEFAULT 0,
    PreAmount           {money} DEFAULT 0,
    RePayType           VARCHAR(20) REFERENCES JBAccountDetail (AccSubjectNo),
    Amount              {money} DEFAULT 0,
    SaleAmount          {money} DEFAULT 0,
    TaxAmount           {money} DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    RecordCount         INTEGER DEFAULT 0,
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0,
    FinishFlag          INTEGER DEFAULT 0,
    StopFlag            INTEGER DEFAULT 0,
    CKXSCheckOrderNO    VARCHAR(30) DEFAULT '',
    XSReceiveOrderNO    VARCHAR(30) DEFAULT ''
);

CREATE TABLE IF NOT EXISTS XSReOrderDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES XSReOrder (OrderNo),
    SerialNo            INTEGER NOT NULL,
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    BarCode             VARCHAR(40),
    StoreNo             VARCHAR(20) REFERENCES JBStore (StoreNo),
    Quantity            DOUBLE PRECISION DEFAULT 0,
    Unit                VARCHAR(20),
    MixUnit             VARCHAR(40),
    UnitRate            DOUBLE PRECISION DEFAULT 1,
    UnitQuantity        DOUBLE PRECISION DEFAULT 0,
    UnitPrice           DOUBLE PRECISION DEFAULT 0,
    OrigPrice           DOUBLE PRECISION DEFAULT 0,
    Price               DOUBLE PRECISION DEFAULT 0,
    DisCount            DOUBLE PRECISION DEFAULT 100,
    TaxRate             DOUBLE PRECISION DEFAULT 0,
    SaleAmount          {money} DEFAULT 0,
    TaxAmount           {money} DEFAULT 0,
    Amount              {money} DEFAULT 0,
    CKPrice             DOUBLE PRECISION DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    RelateOrderNo       VARCHAR(30),
    OrderSerialNo       INTEGER,
    OutStoreQty         DOUBLE PRECISION DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);

CREATE INDEX IF NOT EXISTS IX_XSReOrderDetail_Relate ON XSReOrderDetail (RelateOrderNo, OrderSerialNo);

-- Sales deliveries. InOutTypeNo 1 delivery, 2 return; CollateType 1 settled on approval.
CREATE TABLE IF NOT EXISTS CKXSCheck (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    ClientNo            VARCHAR(20) REFERENCES JBClient (ClientNo),
    StoreNo             VARCHAR(20) REFERENCES JBStore (StoreNo),
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    InOutTypeNo         INTEGER DEFAULT 1,
    BillOrderNo         VARCHAR(30),
    Memo                VARCHAR(200),
    CollateType         INTEGER DEFAULT 0,
    RePayType           VARCHAR(20) REFERENCES JBAccountDetail (AccSubjectNo),
    Amount              {money} DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    PayAmount           {money} DEFAULT 0,
    AdjustAmount        {money} DEFAULT 0,
    PatchAmount         {money} DEFAULT 0,
    RecordCount         INTEGER DEFAULT 0,
    XSReceiveOrderNO    VARCHAR(30) DEFAULT '',
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);

CREATE INDEX IF NOT EXISTS IX_CKXSCheck_ClientNo ON CKXSCheck (ClientNo);
CREATE INDEX IF NOT EXISTS IX_CKXSCheck_BillOrderNo ON CKXSCheck (BillOrderNo);

CREATE TABLE IF NOT EXISTS CKXSCheckDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES CKXSCheck (OrderNo),
    SerialNo            INTEGER NOT NULL,
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    BarCode             VARCHAR(40),
    StoreNo             VARCHAR(20) REFERENCES JBStore (StoreNo),
    Quantity            DOUBLE PRECISION DEFAULT 0,
    Unit                VARCHAR(20),
    MixUnit             VARCHAR(40),
    UnitRate            DOUBLE PRECISION DEFAULT 1,
    UnitQuantity        DOUBLE PRECISION DEFAULT 0,
    UnitPrice           DOUBLE PRECISION DEFAULT 0,
    OrigPrice           DOUBLE PRECISION DEFAULT 0,
    Price               DOUBLE PRECISION DEFAULT 0,
    DisCount            DOUBLE PRECISION DEFAULT 100,
    TaxRate             DOUBLE PRECISION DEFAULT 0,
    SaleAmount          {money} DEFAULT 0,
    TaxAmount           {money} DEFAULT 0,
    Amount              {money} DEFAULT 0,
    CKPrice             DOUBLE PRECISION DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    PatchPrice          DOUBLE PRECISION DEFAULT 0,
    PatchAmount         {money} DEFAULT 0,
    RelatedOrderNo      VARCHAR(30),
    OrderSerialNo       INTEGER,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);

CREATE INDEX IF NOT EXISTS IX_CKXSCheckDetail_GoodsNo ON CKXSCheckDetail (GoodsNo);
CREATE INDEX IF NOT EXISTS IX_CKXSCheckDetail_Related ON CKXSCheckDetail (RelatedOrderNo, OrderSerialNo);

-- Sales expenses. ExpenseType "对方垫付", "我方垫付" or "自营费用"; CollateType 1 settled on approval.
CREATE TABLE IF NOT EXISTS XSExpense (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    ClientNo            VARCHAR(20) REFERENCES JBClient (ClientNo),
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    ExpenseType         VARCHAR(20),
    CollateType         INTEGER DEFAULT 0,
    RePayType           VARCHAR(20) REFERENCES JBAccountDetail (AccSubjectNo),
    Amount              {money} DEFAULT 0,
    PayAmount           {money} DEFAULT 0,
    AdjustAmount        {money} DEFAULT 0,
    XSReceiveOrderNO    VARCHAR(30) DEFAULT '',
    RecordCount         INTEGER DEFAULT 0,
    Memo                VARCHAR(200),
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);

CREATE TABLE IF NOT EXISTS XSExpenseDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES XSExpense (OrderNo),
    SerialNo            INTEGER NOT NULL,
    ExpenseNo           VARCHAR(20) REFERENCES JBExpense (ExpenseNo),
    Amount              {money} DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);

-- Customer receipts. PayType 1 settlement, 2 advance, 3 advance against the balance, 4 balance into advance, 5 direct.
-- A line settles one document: TableType 1 a stock document, 2 an expense.
CREATE TABLE IF NOT EXISTS XSReceive (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    ClientNo            VARCHAR(20) REFERENCES JBClient (ClientNo),
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    PayType             INTEGER DEFAULT 1,
    RePayType           VARCHAR(20) REFERENCES JBAccountDetail (AccSubjectNo),
    BankNo              VARCHAR(40),
    Amount              {money} DEFAULT 0,
    TAdjustAmount       {money} DEFAULT 0,
    LastAmount          {money} DEFAULT 0,
    RecordCount         INTEGER DEFAULT 0,
    BillOrderNo         VARCHAR(30),
    Memo                VARCHAR(200),
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);

CREATE INDEX IF NOT EXISTS IX_XSReceive_BillOrderNo ON XSReceive (BillOrderNo);

CREATE TABLE IF NOT EXISTS XSReceiveDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES XSReceive (OrderNo),
    SerialNo            INTEGER NOT NULL,
    PayOrderNo          VARCHAR(30),
    TableType           INTEGER DEFAULT 1,
    NowCollated         {money} DEFAULT 0,
    Adjust              {money} DEFAULT 0,
    Amount              {money} DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);

CREATE INDEX IF NOT EXISTS IX_XSReceiveDetail_PayOrderNo ON XSReceiveDetail (PayOrderNo);
