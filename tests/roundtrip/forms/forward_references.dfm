object Form1: TForm1
  Left = 100
  Top = 100
  ActiveControl = Edit1
  Caption = 'References'
  ClientHeight = 200
  ClientWidth = 300
  object Label1: TLabel
    Left = 8
    Top = 8
    Width = 40
    Height = 13
    Caption = '&Name'
    FocusControl = Edit1
  end
  object PageControl1: TPageControl
    Left = 8
    Top = 60
    Width = 280
    Height = 130
    ActivePage = TabSheet2
    TabOrder = 1
    object TabSheet1: TTabSheet
      Caption = 'One'
    end
    object TabSheet2: TTabSheet
      Caption = 'Two'
      object Label2: TLabel
        Left = 4
        Top = 4
        Width = 40
        Height = 13
        Caption = 'Second'
        FocusControl = PageControl1
      end
    end
  end
  object Edit1: TEdit
    Left = 8
    Top = 24
    Width = 121
    Height = 21
    TabOrder = 0
    Text = 'someone'
  end
end
